/*
 * Plays and stops sounds through one QSoundEffect, made on first use, whose source also serves as
 * the record of the current file.
 */
#include "app/soundplayer.h"

#include "app/soundfile.h"

#include <QApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

QSoundEffect* SharedSoundEffect() {
    // The application object owns the effect and deletes it; the QPointer then turns null instead
    // of dangling.
    static QPointer<QSoundEffect> effect;
    if (!effect)
        effect = new QSoundEffect(qApp);
    return effect;
}

} // namespace

void CSoundPlayer::Play(const QString& sound) {
    QSoundEffect* effect = SharedSoundEffect();
    effect->stop();
    const QString file = FindSoundFile(sound);
    if (file.isEmpty() || !IsCompleteWaveFile(file)) {
        // An empty source also makes CurrentFile answer an empty string.
        effect->setSource(QUrl()); // no default sound either
        return;
    }
    effect->setSource(QUrl::fromLocalFile(file));
    effect->play();
}

void CSoundPlayer::Stop() {
    QSoundEffect* effect = SharedSoundEffect();
    effect->stop();
    effect->setSource(QUrl());
}

QString CSoundPlayer::CurrentFile() {
    return SharedSoundEffect()->source().toLocalFile();
}
