# The Debian packages of each task; sourced by ./run and ./test.
build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libsqlite3-dev libpq-dev fonts-ipafont-gothic bash-completion)
test_packages=(libgtest-dev xxd libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-xserver-utils x11-apps imagemagick sqlite3 poppler-utils postgresql clang libclang-rt-14-dev
  dpkg-dev file lintian desktop-file-utils man-db appstream zenity
  fcitx5 fcitx5-mozc fcitx5-frontend-qt6 ibus ibus-mozc mozc-server dbus-x11 procps at-spi2-core python3-gi gir1.2-atspi-2.0)
