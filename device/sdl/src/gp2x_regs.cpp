// The backend's own mapping of the SoC's register block, shared by its video and button drivers.
#include "gp2x_regs.h"

#include "gp2x_sys.h"

namespace gp2x {

namespace {

long memFd = -1;
volatile uint16_t* registers = nullptr;
int users = 0;

}  // namespace

volatile uint16_t* MapRegisters() {
  if (users > 0) {
    ++users;
    return registers;
  }
  memFd = Open("/dev/mem", ORdwr);
  if (Failed(memFd)) return nullptr;
  // A plain file standing in for /dev/mem (an emulator's run) has no registers.
  if (!IsCharacterDevice(memFd)) {
    Close(memFd);
    memFd = -1;
    return nullptr;
  }
  void* block = Mmap(RegisterBytes, memFd, RegisterBase);
  if (!block) {
    Close(memFd);
    memFd = -1;
    return nullptr;
  }
  registers = static_cast<volatile uint16_t*>(block);
  users = 1;
  return registers;
}

void UnmapRegisters() {
  if (users == 0 || --users > 0) return;
  Munmap(const_cast<uint16_t*>(registers), RegisterBytes);
  Close(memFd);
  registers = nullptr;
  memFd = -1;
}

}  // namespace gp2x
