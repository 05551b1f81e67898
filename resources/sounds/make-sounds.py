#!/usr/bin/env python3
"""Writes the application's two notification sounds (our own, made here):
in.wav (a new message: two soft bell notes) and hongbao.wav (a red packet:
three bright rising notes). 22050 Hz, mono, 16-bit PCM.

    python3 resources/sounds/make-sounds.py
"""
import math
import os
import struct
import wave

RATE = 22050


def bell(frequency, seconds, volume, decay):
    """A note with a quick attack, a few soft overtones and an exponential fade."""
    samples = []
    count = int(RATE * seconds)
    for i in range(count):
        t = i / RATE
        attack = min(1.0, t / 0.005)
        envelope = attack * math.exp(-decay * t)
        value = (math.sin(2 * math.pi * frequency * t)
                 + 0.35 * math.sin(2 * math.pi * 2 * frequency * t)
                 + 0.12 * math.sin(2 * math.pi * 3 * frequency * t)) / 1.47
        samples.append(volume * envelope * value)
    return samples


def mix(parts):
    """Each (start seconds, samples) laid over one another."""
    length = max(int(start * RATE) + len(s) for start, s in parts)
    out = [0.0] * length
    for start, s in parts:
        offset = int(start * RATE)
        for i, v in enumerate(s):
            out[offset + i] += v
    return out


def write(name, samples):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32000)) for v in samples))


write("in.wav", mix([(0.0, bell(880.0, 0.45, 0.5, 9.0)), (0.12, bell(1318.5, 0.5, 0.45, 8.0))]))
write("hongbao.wav", mix([(0.0, bell(1046.5, 0.3, 0.4, 12.0)), (0.08, bell(1318.5, 0.3, 0.4, 12.0)),
                          (0.16, bell(1568.0, 0.5, 0.45, 8.0))]))
