"""The least of GDB's remote protocol, as the emulators' stubs speak it to the tests.

Both DeSmuME (--arm9gdb=PORT) and melonDS ([Instance0.Gdb] in its configuration) hold the
ARM9 when a debugger connects, until it is let go with `go`. The client sends one `+` first,
as gdb does: melonDS reads one byte and closes a connection that starts otherwise.

Small packets both ways: with Nagle's algorithm and delayed acknowledgements each `m` packet
waited tens of milliseconds and a stop reply seconds, so the socket sets TCP_NODELAY, and
TCP_QUICKACK before every read (Linux clears it again on its own).

A stub answers `c` only when the CPU stops. After `go`, either `wait_stop` for a breakpoint
(or a stop some other way) or `stop` to interrupt; never both for one `go`.

melonDS's stub loses an interrupt that reaches it in the same read as the `c` before it (it
keeps the byte but looks at its buffer again only when more comes), so `stop` sends the
interrupt again when no answer comes soon. A CPU that stopped by itself just before the
interrupt (an exception, a breakpoint) can answer twice: `stop` reads past any extra stop
reply before it returns.

DeSmuME refuses (`-`) every packet that comes while it takes the CPU for running, and then
answers it all the same; the refusal is kept (`refused`), to tell a stub that holds the CPU
from one that takes it for running.
"""
import socket
import time

CONNECT_SECONDS = 20
REPLY_SECONDS = 20
INTERRUPT_AGAIN_SECONDS = 0.05  # and twice as long the second time, and so on
INTERRUPT_GAP_SECONDS = 0.002  # after a `c`, so that the interrupt mostly comes in a read of its own
BREAKPOINT_KINDS = {"software": 0, "hardware": 1, "write": 2, "read": 3, "access": 4}


def _is_hex(text):
    return all(c in "0123456789abcdefABCDEF" for c in text)


class GdbStub:
    """One connection to a stub: go, stop, wait for a stop, registers, memory, breakpoints."""

    def __init__(self, port, seconds=CONNECT_SECONDS, host="127.0.0.1"):
        deadline = time.monotonic() + seconds
        while True:
            try:
                self.connection = socket.create_connection((host, port), timeout=REPLY_SECONDS)
                break
            except OSError:
                if time.monotonic() >= deadline:
                    raise
                time.sleep(0.05)
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._quick_ack()
        self.pending = b""
        self.went = 0.0  # when the last `c` was sent
        self.connection.sendall(b"+")
        self.stop_reply = self.request("?")  # answered once the stub holds the CPU

    def _quick_ack(self):
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)

    def _send(self, data):
        self.refused = False  # until the stub answers this packet with `-`
        packet = data.encode()
        self.connection.sendall(b"$%s#%02x" % (packet, sum(packet) & 0xFF))

    def _reply(self, seconds=REPLY_SECONDS):
        """The next packet's contents, acknowledged; None if none comes within seconds."""
        deadline = time.monotonic() + seconds
        while True:
            start = self.pending.find(b"$")
            end = self.pending.find(b"#", max(start, 0))
            noise = self.pending if start < 0 else self.pending[:start]
            self.refused = self.refused or b"-" in noise
            if start >= 0 and end >= 0 and len(self.pending) >= end + 3:
                body = self.pending[start + 1:end]
                self.pending = self.pending[end + 3:]
                self.connection.sendall(b"+")
                return body.decode()
            if start < 0:
                self.pending = b""  # acknowledgements and noise before a packet
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            self.connection.settimeout(remaining)
            self._quick_ack()
            try:
                chunk = self.connection.recv(65536)
            except socket.timeout:
                return None
            finally:
                self.connection.settimeout(REPLY_SECONDS)
            if not chunk:
                raise ConnectionError("the GDB stub closed the connection")
            self.pending += chunk

    def request(self, data):
        self._send(data)
        reply = self._reply()
        if reply is None:
            raise TimeoutError(f"the GDB stub did not answer {data[:20]!r}")
        return reply

    def go(self):
        """Lets the CPU run; the stub answers only when it stops (see wait_stop, stop)."""
        self._send("c")
        self.went = time.monotonic()

    def wait_stop(self, seconds):
        """The stop reply (such as "T05...") once the CPU stops by itself, or None."""
        return self._reply(seconds)

    def stop(self):
        """Interrupts the running CPU and returns its stop reply."""
        time.sleep(max(0.0, self.went + INTERRUPT_GAP_SECONDS - time.monotonic()))
        deadline = time.monotonic() + REPLY_SECONDS
        interrupts = 0
        reply = None
        while reply is None and time.monotonic() < deadline:
            self.connection.sendall(b"\x03")
            interrupts += 1
            reply = self._reply(INTERRUPT_AGAIN_SECONDS * interrupts)
        if reply is None:
            # A stub that holds the CPU already answers `?` with why it stopped.
            try:
                self._send("?")
                held = repr(self._reply(REPLY_SECONDS / 4))
                if self.refused:
                    held += " after refusing the question (it takes the CPU for running)"
            except OSError as error:
                held = str(error)
            raise TimeoutError(f"the GDB stub did not stop the CPU: {interrupts} interrupts sent "
                               f"over {REPLY_SECONDS} s, the last go "
                               f"{time.monotonic() - self.went:.1f} s ago; asked why the CPU "
                               f"stopped, it answered {held}")
        # The CPU may have stopped by itself just before (an exception, a breakpoint), or a
        # later interrupt found it stopped: either may bring a second stop reply. The
        # registers' reply, all hex digits, comes after any such.
        self._send("g")
        while True:
            extra = self._reply()
            if extra is None:
                raise TimeoutError("the GDB stub did not answer 'g'")
            if _is_hex(extra) and len(extra) > 8:
                break
        return reply

    def registers(self):
        """r0-r15, then whatever the stub adds, as numbers."""
        reply = self.request("g")
        if not _is_hex(reply) or len(reply) < 16 * 8:
            raise ConnectionError(f"the GDB stub answered 'g' with {reply[:40]!r}")
        raw = bytes.fromhex(reply)
        return [int.from_bytes(raw[i:i + 4], "little") for i in range(0, len(raw) - 3, 4)]

    def pc(self):
        return self.registers()[15]

    def read(self, address, size, chunk=0x200):  # melonDS answers at most 576 bytes
        data = b""
        while len(data) < size:
            length = min(chunk, size - len(data))
            reply = self.request(f"m{address + len(data):x},{length:x}")
            if reply.startswith("E") and len(reply) == 3:
                raise OSError(f"the GDB stub cannot read {length} bytes at {address:#x}")
            data += bytes.fromhex(reply)
        return data

    def word(self, address, size=4):
        return int.from_bytes(self.read(address, size), "little")

    def write(self, address, data):
        reply = self.request(f"M{address:x},{len(data):x}:{bytes(data).hex()}")
        if reply != "OK":
            raise OSError(f"the GDB stub did not write {len(data)} bytes at {address:#x}: {reply}")

    def set_breakpoint(self, address, kind="software", length=4):
        reply = self.request(f"Z{BREAKPOINT_KINDS[kind]},{address:x},{length:x}")
        if reply != "OK":
            raise OSError(f"the GDB stub set no {kind} breakpoint at {address:#x}: {reply!r}")

    def clear_breakpoint(self, address, kind="software", length=4):
        reply = self.request(f"z{BREAKPOINT_KINDS[kind]},{address:x},{length:x}")
        if reply != "OK":
            raise OSError(f"the GDB stub cleared no breakpoint at {address:#x}: {reply!r}")

    def close(self):
        self.connection.close()
