"""Runs the project's programs as a player or publisher would: natively, or the Windows build
under Wine (through the build's emulator script), with its peak memory when measurable."""
import os
import signal
import subprocess
import time


class Programs:
    def __init__(self, sync, publish, emulator=""):
        self.sync = sync
        self.publish = publish
        self.emulator = emulator.split() if emulator else []
        self.windows = sync.lower().endswith(".exe")

    def host(self, path):
        """A path of this machine as the program sees it (Wine reaches / through Z:)."""
        return "Z:" + path if self.windows and path.startswith("/") else path

    def command(self, program, arguments):
        return self.emulator + [program] + list(arguments)

    def start(self, program, arguments, output_path, limit_file_size=None):
        output = open(output_path, "wb")

        def prepare():
            if limit_file_size is not None:
                import resource
                # Writes past the limit fail with EFBIG instead of ending the process.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))
        process = subprocess.Popen(self.command(program, arguments), stdout=output, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, preexec_fn=prepare, start_new_session=True)
        process.output_file = output
        process.started = time.monotonic()
        return process


def finish(process, timeout):
    """Waits for the program: (exit code or None when it had to be killed, peak RSS in KiB)."""
    deadline = process.started + timeout
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            process.output_file.close()
            return process.returncode, usage.ru_maxrss
        if time.monotonic() > deadline:
            kill_group(process)
            _, status, usage = os.wait4(process.pid, 0)
            process.output_file.close()
            return None, usage.ru_maxrss
        time.sleep(0.02)


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
