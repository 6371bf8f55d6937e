# Two entry points: `make run` and `make test`. Both install what is missing, then build.
BUILD ?= build
JOBS  ?= $(shell nproc)
PKGS  := cmake g++ make pkg-config qt6-base-dev libpoppler-qt6-dev zlib1g-dev \
         nlohmann-json3-dev clang libclang-rt-14-dev xvfb xauth \
         binutils-mingw-w64-x86-64 icoutils fonts-dejavu-core fonts-liberation2
FUZZERS := fuzz_package_reader fuzz_font_descriptor fuzz_defaults_json fuzz_icon_file fuzz_pe_resources fuzz_player_options
SUDO  := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# ccache, where the machine has it, keeps rebuilds of unchanged sources cheap.
LAUNCH := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

.PHONY: deps build run test test-sanitize fuzz bench screenshots format clean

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

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DFF_FUZZ=ON $(LAUNCH) >/dev/null
	cmake --build build-fuzz -j$(JOBS) --target $(FUZZERS)
	for f in $(FUZZERS); do mkdir -p build-fuzz/corpus/$$f && \
	  { [ ! -d fuzz/seeds/$$f ] || cp -n fuzz/seeds/$$f/* build-fuzz/corpus/$$f/; } && \
	  ./build-fuzz/fuzz/$$f -max_total_time=$${FUZZ_SECONDS:-30} build-fuzz/corpus/$$f > build-fuzz/$$f.log 2>&1; \
	  rc=$$?; tail -n 3 build-fuzz/$$f.log; [ $$rc = 0 ] || exit 1; done

bench: build
	./$(BUILD)/bench/bench_container
	./$(BUILD)/bench/bench_job
	./$(BUILD)/bench/bench_player
	./$(BUILD)/bench/bench_inputs_scan

# Pictures of the player window at its three initial views, and of the
# converter's six pages and About box, under Xvfb.
screenshots: build
	xvfb-run -a -s "-screen 0 1600x1000x24" ./$(BUILD)/bench/player_screenshots docs
	xvfb-run -a -s "-screen 0 1600x1000x24" ./$(BUILD)/bench/app_screenshots docs

format:
	find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz
