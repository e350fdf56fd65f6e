# Every target of a fuzz build is instrumented for libFuzzer and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer; only the fuzz targets link the fuzzer's main.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
