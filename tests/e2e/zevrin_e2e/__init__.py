"""End-to-end test support: the real program under Xvfb, driven through WebKitWebDriver,
with software keys plugged and unplugged by starting and stopping their programs."""

from .app import App, AppError
from .waiting import WaitTimeout, patience, wait_until
from .webdriver import WebDriverError

__all__ = ["App", "AppError", "WaitTimeout", "WebDriverError", "patience", "wait_until"]
