// Machine access: the interrupt calls beside INT 21h, far reads, the
// vector table and the ports.
#include "dos_layer.h"

namespace dos_layer {

uint16_t code_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// A near pointer as the 16-bit offset that DOS takes in DX.
uint16_t near(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uint32_t>(pointer)); }

// INT 15h AH=86h: waits CX:DX microseconds.
void bios_wait(uint32_t microseconds) {
    REGISTERS r = {0x8600, 0, static_cast<uint16_t>(microseconds >> 16),
                   static_cast<uint16_t>(microseconds & 0xFFFF)};
    call_interrupt<0x15>(r);
}

// INT 16h AH=01h: true, with the key in KEY, when a key waits in the BIOS's
// keyboard buffer, which keeps it there.
bool bios_next_key(uint16_t* key) {
    uint16_t ax = 0x0100;
    bool none;
    asm volatile("pushl %%ebp\n\tint $0x16\n\tpopl %%ebp"
                 : "=@ccz"(none), "+a"(ax)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "memory");
    *key = ax;
    return !none;
}

// Reads the dword at SEGMENT:OFFSET, outside the program's own segment.
uint32_t read_far_dword(uint16_t segment, uint16_t offset) {
    uint32_t value;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

uint8_t port_in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void port_out(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

// Sets the interrupt vector at OFFSET of the vector table (segment 0) in
// one write, so no interrupt sees half of it.
void set_vector(uint16_t offset, uint32_t vector) {
    asm volatile("xorw %%ax, %%ax\n\tmovw %%ax, %%fs\n\tmovl %0, %%fs:(%k1)"
                 :
                 : "r"(vector), "r"(static_cast<uint32_t>(offset))
                 : "eax", "memory");
}

}  // namespace dos_layer
