#!/usr/bin/env python3
"""Writes Kalvory's four default reminder sounds as short WAV files.

    make_sounds.py OUTPUT_FOLDER

Each sound is a few tones of plain sine waves with a soft attack and decay, 16-bit PCM mono at
22050 Hz, made from nothing but the notes below, so the build needs no sound files.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
VOLUME = 0.45

# Each sound: a list of (frequency in Hz, start in seconds, length in seconds, decay per second).
SOUNDS = {
    # ToDo Item: two rising notes.
    "ToDo.WAV": [(660.0, 0.00, 0.16, 6.0), (880.0, 0.18, 0.22, 6.0)],
    # Appointment: a three-note chime, the notes ringing into each other.
    "Appoint.WAV": [(784.0, 0.00, 0.55, 4.0), (988.0, 0.16, 0.55, 4.0), (1175.0, 0.32, 0.60, 3.5)],
    # Application: three short even beeps.
    "Task.WAV": [(1000.0, 0.00, 0.07, 2.0), (1000.0, 0.12, 0.07, 2.0), (1000.0, 0.24, 0.07, 2.0)],
    # Reminder: one bell-like note with a quiet overtone.
    "Reminder.WAV": [(523.0, 0.00, 0.90, 3.0), (1046.0, 0.00, 0.60, 5.0)],
}

ATTACK = 0.008  # seconds of fade-in, so that no note starts with a click
RELEASE = 0.02  # seconds of fade-out at the end of each note


def note_sample(freq, start, length, decay, t):
    local = t - start
    if local < 0.0 or local >= length:
        return 0.0
    envelope = math.exp(-decay * local)
    envelope *= min(1.0, local / ATTACK)
    envelope *= min(1.0, (length - local) / RELEASE)
    return envelope * math.sin(2.0 * math.pi * freq * local)


def render(notes):
    end = max(start + length for _, start, length, _ in notes)
    count = int(end * RATE) + 1
    samples = []
    for i in range(count):
        t = i / RATE
        samples.append(sum(note_sample(*note, t) for note in notes))
    peak = max(abs(s) for s in samples) or 1.0
    scale = VOLUME * 32767.0 / peak
    return b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)


def write(path, frames):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_sounds.py OUTPUT_FOLDER\n")
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, notes in SOUNDS.items():
        write(os.path.join(folder, name), render(notes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
