@ The program's entry: the kernel leaves argc, argv and the environment on the stack.
        .arm
        .syntax unified
        .text
        .global _start
        .type _start, %function
_start:
        mov     fp, #0                  @ the outermost frame
        mov     lr, #0
        ldr     r0, [sp]                @ argc
        add     r1, sp, #4              @ argv
        add     r2, r1, r0, lsl #2
        add     r2, r2, #4              @ envp: past argv's terminating null
        bic     sp, sp, #7              @ the procedure call standard wants 8-byte alignment
        bl      runtime_start           @ never returns
        .size _start, . - _start

@ The C library's constructor walk calls these; .init_array does the real work.
        .section .text._init, "ax", %progbits
        .global _init
        .type _init, %function
_init:
        bx      lr
        .size _init, . - _init
        .global _fini
        .type _fini, %function
_fini:
        bx      lr
        .size _fini, . - _fini

@ In a section of its own, so that a program without threads drops it.
        .section .text.kernel_clone_raw, "ax", %progbits
@ int kernel_clone_raw(int (*fn)(void*), void* stack_top, void* arg, int flags):
@ the child starts on its own stack, calls fn(arg) and ends with fn's result; it
@ returns into nothing of the parent's. The parent gets the child's id or -errno.
        .global kernel_clone_raw
        .type kernel_clone_raw, %function
kernel_clone_raw:
        stmdb   r1!, {r0, r2}           @ fn and arg on top of the child's stack
        mov     r0, r3                  @ flags; r1 = the child's stack pointer
        swi     #(0x900000 + 120)       @ clone
        cmp     r0, #0
        bxne    lr                      @ the parent, or a failure
        ldmia   sp!, {r0, r1}           @ the child: fn, arg
        mov     r3, r0
        mov     r0, r1
        mov     lr, pc
        bx      r3
        swi     #(0x900000 + 1)         @ exit with fn's result: this clone alone
        b       .
        .size kernel_clone_raw, . - kernel_clone_raw

        .section .note.GNU-stack,"",%progbits
