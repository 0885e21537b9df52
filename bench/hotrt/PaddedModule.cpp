// A module padded to about 5 MiB with read-only data (the padding file is embedded by the
// assembler, which keeps the build fast). It registers nothing: the benchmark unloads it after
// every load, and registered factories must not outlive their code.
#ifndef PADDING_FILE
#error "PADDING_FILE names the file to embed"
#endif

asm(".section .rodata\n"
    ".global tarmac_bench_padding\n"
    ".type tarmac_bench_padding, @object\n"
    "tarmac_bench_padding:\n"
    ".incbin \"" PADDING_FILE "\"\n"
    ".size tarmac_bench_padding, . - tarmac_bench_padding\n"
    ".previous\n");

extern "C" const unsigned char tarmac_bench_padding[];

extern "C" __attribute__((visibility("default"))) int tarmac_bench_padding_byte(int index) {
    return tarmac_bench_padding[index];
}
