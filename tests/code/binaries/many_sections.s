# SPDX-License-Identifier: MIT
# 65300 sections of one byte each: more than the ELF header can count
# (0xff00), so the count and the index of the section names move into the
# first section header. They hold no part of the program (no flags), so
# that a linker puts them after the program's own sections.
        .altmacro
        .macro one_section number
        .section .many.\number, ""
        .byte 1
        .endm

        .set number, 0
        .rept 65300
        one_section %number
        .set number, number + 1
        .endr

        .section .note.GNU-stack, "", %progbits
