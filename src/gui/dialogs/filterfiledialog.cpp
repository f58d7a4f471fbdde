/*
 * Adapts Qt's file dialog to filter strings made of description and pattern pairs. Two parallel
 * lists are kept, the name filters shown and the raw patterns that supply extensions; both skip
 * the same incomplete pairs, so one index, counted from 1 for callers, fits either. A type picked
 * by the person or set through SelectType ends in OnTypeChange, which gives the typed name the new
 * extension. The added controls and the access to the file-name field depend on Qt's own widgets,
 * found by object name.
 */
#include "dialogs/filterfiledialog.h"

#include "app/helpsystem.h"
#include "dialogs/dialogbase.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

CFilterFileDialog::CFilterFileDialog(bool open, const QString& filter, QWidget* parent)
    : QFileDialog(parent), m_patterns(Patterns(filter)), m_nameFilters(NameFilters(filter)) {
    // The dialog of our own, so that the file-name field can follow the type.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setNameFilters(m_nameFilters);
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& chosen) {
        // A filter that is not in the list gives indexOf -1 and so entry 0, which OnTypeChange
        // ignores.
        OnTypeChange(static_cast<int>(m_nameFilters.indexOf(chosen)) + 1);
    });
    // These widgets exist only in Qt's own dialog, so the non-native option must be set before
    // this. If the button box is not found, m_help stays null.
    if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        m_help = box->addButton(QDialogButtonBox::Help);
        SetControlId(m_help, 1038);
        connect(m_help, &QAbstractButton::clicked, this,
                [this] { Help::ShowTopic(Help::kDialogBase + HelpTemplate(), this); });
    }
    m_readOnly = new QCheckBox(tr("&Read only"), this);
    m_readOnly->hide();
    // The row count is the index of the first free row, so the box goes below everything Qt laid
    // out.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_readOnly, grid->rowCount(), 0, 1, grid->columnCount());
}

QStringList CFilterFileDialog::Patterns(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList patterns;
    // "A|*.a|B|*.b||" splits into six parts, the last two empty. Steps 1 and 3 yield "*.a" and
    // "*.b"; step 5 meets the empty pair and adds nothing.
    for (int i = 1; i < parts.size(); i += 2)
        if (!parts[i - 1].isEmpty() && !parts[i].isEmpty())
            patterns << parts[i];
    return patterns;
}

QStringList CFilterFileDialog::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 1; i < parts.size(); i += 2) {
        const QString& description = parts[i - 1];
        const QString& pattern = parts[i];
        // Must skip exactly the pairs that Patterns skips, or the two lists no longer match by
        // index.
        if (description.isEmpty() || pattern.isEmpty())
            continue;
        // Resource filters separate patterns with semicolons, Qt with spaces: "Text" with
        // "*.txt;*.csv" becomes "Text (*.txt *.csv)".
        const QString qtPattern = QString(pattern).replace(u';', u' ');
        // A description that already names its pattern in parentheses is shown as it stands.
        if (description.endsWith(u')') && description.contains(u'('))
            out << description;
        else
            out << description + QStringLiteral(" (") + qtPattern + u')';
    }
    return out;
}

QString CFilterFileDialog::PatternExtension(const QString& pattern) {
    // With several patterns the last one decides: "*.htm;*.html" gives ".html".
    const qsizetype dot = pattern.lastIndexOf(u'.');
    return dot < 0 ? QString() : pattern.mid(dot);
}

QString CFilterFileDialog::ReplaceExtension(const QString& name, const QString& extension) {
    if (name.isEmpty())
        return name;
    // The slash tells a dot in a folder name from one in the file name. In "/a.b/list" the dot is
    // at 2 and the slash at 4, so the whole name is kept and the extension appended. In
    // "budget.txt" there is no slash (-1) and the dot is at 6, so the stem is "budget".
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot that begins the base name (".profile") starts no extension.
    const QString stem = dot > slash + 1 ? name.left(dot) : name;
    return stem + extension;
}

void CFilterFileDialog::ShowReadOnlyBox(bool show) {
    m_readOnly->setVisible(show);
}
bool CFilterFileDialog::ReadOnlyChecked() const {
    return m_readOnly->isVisible() && m_readOnly->isChecked();
}

int CFilterFileDialog::FilterIndex() const {
    // Answers 0 when the selected filter is not one of the list's.
    return static_cast<int>(m_nameFilters.indexOf(selectedNameFilter())) + 1;
}

QString CFilterFileDialog::FileNameText() const {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
}

void CFilterFileDialog::SetFileNameText(const QString& text) {
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(text);
}

unsigned CFilterFileDialog::HelpTemplate() const {
    // The framework's templates of the two common dialogs.
    return acceptMode() == QFileDialog::AcceptOpen ? 28676 : 28677;
}

void CFilterFileDialog::SelectType(int filterIndex) {
    if (filterIndex < 1 || filterIndex > m_nameFilters.size())
        return;
    // Selecting a filter from code does not emit filterSelected, so the effect of the change is
    // called for directly below.
    selectNameFilter(m_nameFilters[filterIndex - 1]);
    OnTypeChange(filterIndex);
}

void CFilterFileDialog::OnTypeChange(int filterIndex) {
    // Also catches entry 0, which stands for a filter that was not found.
    if (filterIndex < 1 || filterIndex > m_patterns.size())
        return;
    // "*.csv" gives ".csv", and the default suffix is set without the dot, as "csv". For ".*" the
    // suffix is cleared, so that no type is forced on the name.
    const QString extension = PatternExtension(m_patterns[filterIndex - 1]);
    // A name typed without extension, and the check for a file to replace, take the type's.
    if (acceptMode() == QFileDialog::AcceptSave)
        setDefaultSuffix(extension == QStringLiteral(".*") ? QString() : extension.mid(1));
    const QString typed = FileNameText();
    // With nothing typed, or a pattern without a dot, the field is left as it is.
    if (typed.isEmpty() || extension.isEmpty())
        return;
    const QString renamed = ReplaceExtension(typed, extension);
    selectFile(renamed);
    // Set once more so that the field shows exactly this name, whatever selectFile put there.
    SetFileNameText(renamed);
}

void CFilterFileDialog::showEvent(QShowEvent* event) {
    // Centred over the parent before the base class handles the first show; later showings keep
    // the position.
    if (!m_placed) {
        m_placed = true;
        CenterOverMainWindow(this, parentWidget());
    }
    QFileDialog::showEvent(event);
}
