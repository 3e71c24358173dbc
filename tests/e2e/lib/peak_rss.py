#!/usr/bin/env python3
"""Runs a command and reports its peak resident memory as the kernel counted it.

  peak_rss.py OUT CMD...   runs CMD, writes its peak RSS in MB (ru_maxrss) to OUT, exits with its status
"""
import os
import subprocess
import sys

out, cmd = sys.argv[1], sys.argv[2:]
child = subprocess.Popen(cmd)
_, status, usage = os.wait4(child.pid, 0)
with open(out, "w") as f:
    f.write("%.1f\n" % (usage.ru_maxrss / 1024))
sys.exit(os.waitstatus_to_exitcode(status))
