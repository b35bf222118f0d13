"""Benchmark support: the program and the minimal WebKitGTK window measured from outside, the
way the end-to-end tests run them (Xvfb, WebKitWebDriver). See tests/e2e/bench_startup.py."""
