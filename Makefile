# make        build build/vellumtone (and build/vellumtone-sheets)
# make run    install what building needs, build the two programs (no tests)
#             and start the program in this terminal
# make test   install what a fresh Debian machine lacks, build, run every test
# make format        format the tree's C++ with clang-format (.clang-format)
# make format-check  fail on any file clang-format would change, naming the lines
# make install       build the two programs, then install under PREFIX (default /usr/local)
# make uninstall     remove exactly what make install put there
# make deb           build the Debian package build/deb/vellumtone_VERSION_ARCH.deb
BUILD ?= build
# Further settings for cmake, such as -DVELLUMTONE_TESTS=OFF.
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
BUILD_DEPS = g++ cmake make pkg-config libncurses-dev
# The browser tests run Debian's Chromium and the Nu Html Checker on Java.
# The print tests start a real CUPS scheduler with the cups-pdf printer and
# read its PDFs with pdfinfo; the programs load libcups (libcups2) at run time.
TEST_DEPS = $(BUILD_DEPS) libgtest-dev libvterm-dev tmux python3 locales \
	cups libcups2 printer-driver-cups-pdf poppler-utils man-db mandoc screen \
	chromium default-jre-headless
FUZZ_DEPS = $(TEST_DEPS) clang libclang-rt-14-dev
FORMAT_DEPS = clang-format
CLANG_FORMAT ?= clang-format
# The C++ of the tree: what git tracks and what is new but not ignored.
FORMAT_FILES = git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c'

DEB_DEPS = dpkg-dev debhelper lintian

# Where make install puts things, as the GNU conventions name the folders;
# each can be set on the command line. DESTDIR, empty by default, is put in
# front of every one by install and uninstall alone, for staged installs.
PREFIX ?= /usr/local
prefix = $(PREFIX)
exec_prefix = $(prefix)
bindir = $(exec_prefix)/bin
datarootdir = $(prefix)/share
mandir = $(datarootdir)/man
man1dir = $(mandir)/man1
man5dir = $(mandir)/man5
docdir = $(datarootdir)/doc/vellumtone
bashcompletiondir = $(datarootdir)/bash-completion/completions
INSTALL = install
INSTALL_PROGRAM = $(INSTALL)
INSTALL_DATA = $(INSTALL) -m 644

# What make install installs, by the folder it goes to.
INSTALL_PROGRAMS = vellumtone vellumtone-sheets
INSTALL_MAN1 = vellumtone.1 vellumtone-sheets.1
INSTALL_MAN5 = vellumtone-devices.5
INSTALL_DOCS = README.md LICENSE
INSTALL_EXAMPLES = $(notdir $(sort $(wildcard examples/*.syx examples/*.mid))) \
	README.md LICENSE.Apache-2.0

.PHONY: all run test build programs configure deps test-deps browser-deps clean fuzz test-sanitize bench format format-check \
	install uninstall deb

all: build

# A fresh Debian machine has no cmake: configuring installs what building
# needs first (nothing when it is there).
configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The two programs only; the test programs are built by make test.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target vellumtone vellumtone-sheets

run: programs
	./$(BUILD)/vellumtone

deps:
	./scripts/install-deps $(BUILD_DEPS)

test-deps:
	./scripts/install-deps $(TEST_DEPS)

test: test-deps browser-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The browser tests' npm packages, exactly as the lock file pins them,
# installed again only when the lock file or package.json has changed. No
# package's install script runs and puppeteer-core downloads no browser: the
# tests drive Debian's /usr/bin/chromium.
BROWSER_TESTS = tests/browser
browser-deps: $(BROWSER_TESTS)/node_modules/.package-lock.json

$(BROWSER_TESTS)/node_modules/.package-lock.json: $(BROWSER_TESTS)/package.json $(BROWSER_TESTS)/package-lock.json
	@echo "Installing the browser tests' npm packages (npm ci in $(BROWSER_TESTS))"
	@cd $(BROWSER_TESTS) && PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1 \
		npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null
	@touch $@

clean:
	rm -rf $(BUILD)

# Tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps
	./scripts/test-sanitize

# The fuzz targets, each for a bounded time (FUZZ_SECONDS, default 60).
fuzz:
	./scripts/install-deps $(FUZZ_DEPS)
	./scripts/fuzz

# Figures of start-up, terminal traffic, idle CPU and memory beside dialog's,
# whiptail's and a floor program's, and of vellumtone-sheets beside cat.
bench:
	./scripts/bench

format:
	./scripts/install-deps $(FORMAT_DEPS)
	$(FORMAT_FILES) | xargs -0 $(CLANG_FORMAT) -i

format-check:
	./scripts/install-deps $(FORMAT_DEPS)
	$(FORMAT_FILES) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

install: programs
	$(INSTALL) -d $(DESTDIR)$(bindir) $(DESTDIR)$(man1dir) $(DESTDIR)$(man5dir) \
		$(DESTDIR)$(bashcompletiondir) $(DESTDIR)$(docdir)/examples
	$(INSTALL_PROGRAM) $(addprefix $(BUILD)/,$(INSTALL_PROGRAMS)) $(DESTDIR)$(bindir)
	$(INSTALL_DATA) $(addprefix $(BUILD)/man/,$(INSTALL_MAN1)) $(DESTDIR)$(man1dir)
	$(INSTALL_DATA) $(addprefix $(BUILD)/man/,$(INSTALL_MAN5)) $(DESTDIR)$(man5dir)
	$(INSTALL_DATA) completion/vellumtone $(DESTDIR)$(bashcompletiondir)
	ln -sf vellumtone $(DESTDIR)$(bashcompletiondir)/vellumtone-sheets
	$(INSTALL_DATA) $(INSTALL_DOCS) $(DESTDIR)$(docdir)
	$(INSTALL_DATA) $(addprefix examples/,$(INSTALL_EXAMPLES)) $(DESTDIR)$(docdir)/examples

# The files one by one, then the two folders that are the program's own;
# bin, man1, man5 and the completions folder are shared and stay.
uninstall:
	rm -f $(addprefix $(DESTDIR)$(bindir)/,$(INSTALL_PROGRAMS))
	rm -f $(addprefix $(DESTDIR)$(man1dir)/,$(INSTALL_MAN1))
	rm -f $(addprefix $(DESTDIR)$(man5dir)/,$(INSTALL_MAN5))
	rm -f $(addprefix $(DESTDIR)$(bashcompletiondir)/,vellumtone vellumtone-sheets)
	rm -f $(addprefix $(DESTDIR)$(docdir)/,$(INSTALL_DOCS))
	rm -f $(addprefix $(DESTDIR)$(docdir)/examples/,$(INSTALL_EXAMPLES))
	rmdir $(DESTDIR)$(docdir)/examples $(DESTDIR)$(docdir) 2>/dev/null || true

# The Debian package, built by dpkg-buildpackage from debian/ after its tools
# and the package's Build-Depends are installed; the package files, which
# dpkg-buildpackage leaves in the folder above, are moved to $(BUILD)/deb and
# lintian checks the package there.
deb:
	./scripts/install-deps $(DEB_DEPS)
	./scripts/install-deps $$(dpkg-checkbuilddeps 2>&1 | sed -n 's/^.*Unmet build dependencies: //p' \
		| sed 's/([^)]*)//g')
	./scripts/build-deb $(BUILD)/deb
