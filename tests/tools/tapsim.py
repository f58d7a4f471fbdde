#!/usr/bin/python3
"""A Hayes modem and an alphanumeric paging terminal (TAP) on a pseudo-terminal.

Prints the path of the pseudo-terminal's slave side on its first line, then plays the modem
(command mode: echo, OK/ERROR; dialling: CONNECT, BUSY, NO CARRIER; +++ and ATH) and, once
connected, the paging terminal (ID=, log-on, go-ahead, block checksums with NAK, RS for an
unknown pager id, message lines, ESC EOT). Every accepted page is written to --log as one line
"PAGERID|MESSAGE". Ends when its standard input closes or on SIGTERM.
"""

import argparse
import os
import pty
import select
import signal
import sys
import time
import tty

STX, ETX, EOT, ACK, CR, LF, NAK, ETB, SUB, ESC, RS, US = (
    0x02, 0x03, 0x04, 0x06, 0x0D, 0x0A, 0x15, 0x17, 0x1A, 0x1B, 0x1E, 0x1F)


def checksum(block):
    total = sum(b & 0x7F for b in block) & 0xFFF
    return bytes([0x30 + ((total >> 8) & 0xF), 0x30 + ((total >> 4) & 0xF), 0x30 + (total & 0xF)])


def unescape(field):
    out, i = bytearray(), 0
    while i < len(field):
        if field[i] == SUB and i + 1 < len(field):
            out.append(field[i + 1] - 0x40)
            i += 2
        else:
            out.append(field[i])
            i += 1
    return bytes(out)


class Simulator:
    def __init__(self, args, master):
        self.args = args
        self.master = master
        self.pending = []          # (time, bytes) to send
        self.buffer = bytearray()  # command-mode line or online bytes
        self.online = False
        self.logged_on = False
        self.page = bytearray()
        self.accepted = 0
        self.blocks = 0
        self.naks_left = args.nak_first
        self.log = open(args.log, 'a', buffering=1) if args.log else None

    def send(self, data, delay=0.0):
        if self.args.eight_bit:
            data = bytes(b | 0x80 if bin(b).count('1') % 2 else b for b in data)
        self.pending.append((time.monotonic() + delay, data))

    def flush(self):
        now = time.monotonic()
        due = [p for p in self.pending if p[0] <= now]
        self.pending = [p for p in self.pending if p[0] > now]
        for _, data in sorted(due, key=lambda p: p[0]):
            os.write(self.master, data)

    def next_timeout(self):
        if not self.pending:
            return None
        return max(0.0, min(p[0] for p in self.pending) - time.monotonic())

    def feed(self, data):
        for byte in data:
            self.byte(byte & 0x7F)

    def byte(self, b):
        self.buffer.append(b)
        if self.buffer.endswith(b'+++'):
            self.buffer.clear()
            self.online = False
            self.send(b'\r\nOK\r\n', 1.0 if self.args.delays else 0)
            return
        if self.online:
            self.terminal()
            return
        if b != CR:
            return
        command = bytes(self.buffer).strip()
        self.buffer.clear()
        if not command:
            return
        if self.args.echo:
            self.send(command + b'\r')
        upper = command.upper()
        if upper.startswith(b'ATD'):
            self.dial()
        elif upper.startswith(b'AT'):
            self.send(b'\r\nOK\r\n')
        else:
            self.send(b'\r\nERROR\r\n')

    def dial(self):
        delay = self.args.connect_delay
        answer = {'connect': b'CONNECT 1200', 'busy': b'BUSY', 'nocarrier': b'NO CARRIER',
                  'nodialtone': b'NO DIALTONE'}.get(self.args.dial)
        if answer is None:  # silent: the modem never answers the dial
            return
        self.send(b'\r\n' + answer + b'\r\n', delay)
        if self.args.dial == 'connect':
            self.online = True
            self.logged_on = False

    def terminal(self):
        buf = self.buffer
        if not self.logged_on:
            if buf.endswith(b'\x1bPG1\r'):
                buf.clear()
                self.logged_on = True
                self.send(b'110 1.8\r\x06\r\x1b[p\r')
            elif buf == b'\r':
                buf.clear()
                if self.args.terminal == 'ok':
                    self.send(b'ID=')
                elif self.args.terminal == 'garbage':
                    self.send(bytes([0xFF, 0x81, 0x00, 0x13]) + b'?? noise ' * 8)
            elif len(buf) > 64:
                buf.clear()
            return
        if buf == b'\x04\r':
            buf.clear()
            self.send(b'115 Goodbye\r\x1b\x04\r')
            self.online = False
            self.send(b'\r\nNO CARRIER\r\n', 0.05 if self.args.delays else 0)
            return
        if len(buf) < 6 or buf[0] != STX or buf[-1] != CR or buf[-5] not in (ETX, ETB, US):
            if len(buf) > 300:
                buf.clear()
            return
        block = bytes(buf)
        buf.clear()
        self.block(block)

    def block(self, block):
        self.blocks += 1
        if self.args.nak_loop or self.naks_left > 0 or checksum(block[:-4]) != block[-4:-1]:
            self.naks_left = max(0, self.naks_left - 1)
            self.send(b'514 Checksum error\r\x15\r')
            return
        terminator = block[-5]
        self.page += block[1:-5]
        if terminator != ETX:
            self.send(b'\x06\r')
            return
        fields = bytes(self.page).split(b'\r')
        self.page = bytearray()
        pager_id = fields[0].decode('ascii', 'replace')
        message = unescape(fields[1] if len(fields) > 1 else b'').decode('ascii', 'replace')
        if pager_id in self.args.unknown:
            self.send(b'511 Unknown pager id\r\x1e\r')
            return
        if self.args.drop_after is not None and self.accepted >= self.args.drop_after:
            self.online = False
            self.send(b'\r\nNO CARRIER\r\n')
            return
        self.accepted += 1
        if self.log:
            self.log.write('%s|%s\n' % (pager_id, message.replace('\n', '\\n').replace('\r', '\\r')))
        self.send(b'211 Page sent\r\x06\r')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--dial', default='connect',
                        choices=['connect', 'busy', 'nocarrier', 'nodialtone', 'silent'])
    parser.add_argument('--terminal', default='ok', choices=['ok', 'silent', 'garbage'])
    parser.add_argument('--connect-delay', type=float, default=0.0)
    parser.add_argument('--nak-first', type=int, default=0, help='blocks answered NAK first')
    parser.add_argument('--nak-loop', action='store_true', help='every block answered NAK')
    parser.add_argument('--unknown', action='append', default=[], help='a pager id refused (RS)')
    parser.add_argument('--drop-after', type=int, help='drop the line after N accepted pages')
    parser.add_argument('--eight-bit', action='store_true', help='answers with even parity')
    parser.add_argument('--no-echo', dest='echo', action='store_false')
    parser.add_argument('--delays', action='store_true', help="the modem's guard times")
    parser.add_argument('--link', help='a symbolic link to the slave side')
    parser.add_argument('--log', help='file that receives the accepted pages')
    args = parser.parse_args()

    master, slave = pty.openpty()
    tty.setraw(slave)  # before any byte moves: no line discipline in between
    path = os.ttyname(slave)
    if args.link:
        if os.path.lexists(args.link):
            os.unlink(args.link)
        os.symlink(path, args.link)
    print(path, flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    sim = Simulator(args, master)
    try:
        while True:
            readable, _, _ = select.select([master, sys.stdin], [], [], sim.next_timeout())
            if sys.stdin in readable and not os.read(sys.stdin.fileno(), 4096):
                break
            if master in readable:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    data = b''
                sim.feed(data)
            sim.flush()
    finally:
        if args.link and os.path.islink(args.link):
            os.unlink(args.link)


if __name__ == '__main__':
    main()
