# Two entry points: `make run` and `make test`. Both install what is missing, then build.
BUILD ?= build
JOBS  ?= $(shell nproc)
PKGS  := cmake g++ make pkg-config qt6-base-dev libpoppler-qt6-dev zlib1g-dev \
         nlohmann-json3-dev clang libclang-rt-14-dev xvfb xauth \
         binutils-mingw-w64-x86-64 icoutils fonts-dejavu-core fonts-liberation2 \
         qt6-image-formats-plugins qt6-svg-dev libwmf-dev libemf2svg-dev pigz poppler-utils \
         dpkg-dev appstream desktop-file-utils libfontconfig-dev xclip \
         libzstd-dev liblzma-dev qt6-wayland debootstrap
FUZZERS := fuzz_package_reader fuzz_font_descriptor fuzz_defaults_json fuzz_icon_file fuzz_pe_resources fuzz_player_options
SUDO  := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# The format check of CI.
PKGS  += clang-format
# ccache, where the machine has it, keeps rebuilds of unchanged sources cheap.
LAUNCH := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

.PHONY: deps build run test test-sanitize fuzz fuzz-long bench screenshots format clean package package-check portable-check

deps:
	@missing=""; for p in $(PKGS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCH) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/app/folioforge

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFF_SANITIZE=ON $(LAUNCH) >/dev/null
	cmake --build build-asan -j$(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j$(JOBS)

# Without the entropic scheduler: its bookkeeping cost the JSON target six executions in seven.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DFF_FUZZ=ON $(LAUNCH) >/dev/null
	cmake --build build-fuzz -j$(JOBS) --target $(FUZZERS)
	for f in $(FUZZERS); do mkdir -p build-fuzz/corpus/$$f && \
	  { [ ! -d fuzz/seeds/$$f ] || cp -n fuzz/seeds/$$f/* build-fuzz/corpus/$$f/; } && \
	  ./build-fuzz/fuzz/$$f -max_total_time=$${FUZZ_SECONDS:-30} -entropic=0 -print_final_stats=1 build-fuzz/corpus/$$f > build-fuzz/$$f.log 2>&1; \
	  rc=$$?; echo "== $$f"; grep -E '^(Done|stat::)' build-fuzz/$$f.log; tail -n 2 build-fuzz/$$f.log; \
	  [ $$rc = 0 ] || exit 1; done

# Every fuzz target for a real while (FUZZ_LONG_SECONDS each, 10 minutes unless
# told), its corpus kept in build-fuzz/corpus; prints each target's figures.
fuzz-long:
	$(MAKE) fuzz FUZZ_SECONDS=$${FUZZ_LONG_SECONDS:-600}

bench: build
	./$(BUILD)/bench/bench_container
	./$(BUILD)/bench/bench_job
	./$(BUILD)/bench/bench_pack
	./$(BUILD)/bench/bench_player
	./$(BUILD)/bench/bench_find
	./$(BUILD)/bench/bench_textfile
	./$(BUILD)/bench/bench_runtime
	./$(BUILD)/bench/bench_inputs_scan

# The Debian package (build/folioforge_<version>_<arch>.deb), and its proof on a
# fresh Debian 12 root (root only, downloads a base system: not part of `make test`).
package: build
	cd $(BUILD) && cpack -G DEB
package-check: package
	$(SUDO) tests/system/check-deb-package.sh

# Pictures of the player window at its three initial views, and of the
# converter's six pages and About box, under Xvfb.
screenshots: build
	xvfb-run -a -s "-screen 0 1600x1000x24" ./$(BUILD)/bench/player_screenshots docs
	xvfb-run -a -s "-screen 0 1600x1000x24" ./$(BUILD)/bench/app_screenshots docs

# An output started in a bare Debian 12 root (debootstrap) with Xvfb and one
# font package, no Qt and no Poppler; its window goes to docs/.
portable-check: build
	$(SUDO) ./launcher/portable-check.sh $(BUILD)

# Formats the lines changed since the branch left main (FORMAT_BASE to choose
# another base); code nobody touched keeps its layout.
format:
	git diff -M -U0 --no-color $${FORMAT_BASE:-$$(git merge-base HEAD main)} | clang-format-diff -p1 -i -regex '.*\.(cpp|h)'

.PHONY: format-check
format-check: deps
	.ci/check-format

clean:
	rm -rf build build-asan build-fuzz
