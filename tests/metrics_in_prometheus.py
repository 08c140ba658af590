#!/usr/bin/env python3
"""metrics_in_prometheus.py: tarquellon-read's --metrics as a fleet sees them.

node_exporter reads the reader's folder with its textfile collector, and a
Prometheus server scrapes it every second, both on the loopback, on free
ports, in folders of their own, started and stopped here. The query API is
to answer tarquellon_room_left_to_map_bytes for each file with the value
the reader's JSON gives, and a pipe read live is to change it between two
scrapes. Every wait is on what is awaited, polled, with a ceiling far above
what it takes on a loaded machine.

Usage: metrics_in_prometheus.py READER SOAK_LOG WORK_DIR
Exit status 77 (skipped) where prometheus or prometheus-node-exporter is
not installed.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

CEILING = 120  # seconds any one wait may take before the test fails
POLL = 0.2


def skip(why):
    print(f"skipped: {why}")
    sys.exit(77)


def free_port():
    """A port nothing listens on now: the system's pick for port 0."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, processes=()):
    """check() until it answers something true; fails past the ceiling, or
    where one of the processes it needs has ended."""
    end = time.monotonic() + CEILING
    while True:
        answer = check()
        if answer:
            return answer
        for name, process in processes:
            if process.poll() is not None:
                raise AssertionError(f"{name} ended ({process.returncode}) "
                                     f"while waiting for {what}")
        if time.monotonic() > end:
            raise AssertionError(f"no {what} after {CEILING} s")
        time.sleep(POLL)


def get(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as answer:
            return answer.read().decode()
    except (urllib.error.URLError, ConnectionError, OSError):
        return None


def reports_of(lines):
    """The reports of a log's lines, each its lines, as the module writes
    them."""
    reports = []
    for line in lines:
        if "Checking for free address space" in line:
            reports.append([])
        if reports:
            reports[-1].append(line)
    return reports


def json_rooms(reader, paths):
    """The room left to map of each file's last report, from --runs' JSON."""
    out = subprocess.run([reader, "--runs", "--format=json", *paths],
                         capture_output=True, text=True, check=True).stdout
    return {run["file"]: run["last_room"]
            for run in map(json.loads, out.splitlines())}


class Started:
    """The processes started, stopped at the end whatever happens."""

    def __init__(self):
        self.processes = []

    def start(self, name, command, log):
        process = subprocess.Popen(command, stdout=log, stderr=log,
                                   stdin=subprocess.DEVNULL)
        self.processes.append((name, process))
        return process

    def stop(self):
        for _, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def start_listening(started, name, command_at, ready, log):
    """command_at(port) started on a free port, until ready(port) answers;
    again on another port where the one picked was taken meanwhile."""
    for _ in range(5):
        port = free_port()
        process = started.start(name, command_at(port), log)
        try:
            wait_for(f"{name} on port {port}", lambda: ready(port),
                     [(name, process)])
            return port
        except AssertionError:
            if process.poll() is None:
                raise
    raise AssertionError(f"{name} would not start: see {log.name}")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    reader, soak, work = sys.argv[1:]
    exporter = shutil.which("prometheus-node-exporter")
    server = shutil.which("prometheus")
    if exporter is None or server is None:
        skip("prometheus and prometheus-node-exporter are not both installed")
    os.makedirs(work, exist_ok=True)
    folder = tempfile.mkdtemp(dir=work)
    textfiles = os.path.join(folder, "textfile")
    os.mkdir(textfiles)
    with open(soak, encoding="utf-8") as f:
        lines = f.readlines()
    reports = reports_of(lines)
    # Two runs read as files, one metrics file for both.
    logs = []
    for name, count in (("first-half.log", 30), ("all.log", len(reports))):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(line for report in reports[:count] for line in report)
        logs.append(path)
    subprocess.run([reader, "--runs", "--forecast=16M",
                    "--metrics=" + os.path.join(textfiles, "runs.prom"),
                    *logs], capture_output=True, check=True)
    expected = json_rooms(reader, logs)
    assert len(set(expected.values())) == 2, expected

    started = Started()
    log = open(os.path.join(folder, "servers.log"), "w", encoding="utf-8")
    live = None
    try:
        exporter_port = start_listening(
            started, "node_exporter",
            lambda port: [exporter, f"--web.listen-address=127.0.0.1:{port}",
                          "--collector.disable-defaults",
                          "--collector.textfile",
                          f"--collector.textfile.directory={textfiles}"],
            lambda port: get(f"http://127.0.0.1:{port}/metrics"), log)
        config = os.path.join(folder, "prometheus.yml")

        def server_at(port):
            with open(config, "w", encoding="utf-8") as f:
                f.write("global:\n  scrape_interval: 1s\n"
                        "scrape_configs:\n  - job_name: soak\n"
                        "    static_configs:\n"
                        f"      - targets: ['127.0.0.1:{exporter_port}']\n")
            data = tempfile.mkdtemp(dir=folder)
            return [server, f"--config.file={config}",
                    f"--storage.tsdb.path={data}",
                    f"--web.listen-address=127.0.0.1:{port}"]

        server_port = start_listening(
            started, "prometheus", server_at,
            lambda port: get(f"http://127.0.0.1:{port}/-/ready"), log)
        api = f"http://127.0.0.1:{server_port}/api/v1/query?query="

        def rooms():
            answer = get(api + urllib.parse.quote(
                "tarquellon_room_left_to_map_bytes"))
            if answer is None:
                return {}
            return {sample["metric"]["file"]: int(sample["value"][1])
                    for sample in json.loads(answer)["data"]["result"]}

        def rooms_are(want):
            return lambda: all(rooms().get(f) == room
                               for f, room in want.items())

        servers = list(started.processes)
        wait_for(f"the files' rooms {expected}", rooms_are(expected), servers)

        # A live run: its room as each report comes through the pipe.
        live = subprocess.Popen(
            [reader, "--forecast=16M",
             "--metrics=" + os.path.join(textfiles, "live.prom")],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True)
        watched = servers + [("the live reader", live)]
        for count in (1, 2):
            live.stdin.writelines(reports[count - 1])
            live.stdin.flush()
            path = os.path.join(folder, f"live-{count}.log")
            with open(path, "w", encoding="utf-8") as f:
                f.writelines(line for r in reports[:count] for line in r)
            want = json_rooms(reader, [path])[path]
            wait_for(f"the live room {want} after {count} report(s)",
                     rooms_are({"-": want}), watched)
            print(f"the live run's room after {count} report(s): {want}")
        live.stdin.close()
        assert live.wait(timeout=CEILING) == 0, live.stderr.read()
        # The files' series are still as they were.
        assert rooms_are(expected)(), rooms()
    finally:
        if live is not None and live.poll() is None:
            live.kill()
            live.wait()
        started.stop()
        log.close()
    shutil.rmtree(folder, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
