#include "program_state.h"

#include "program.h"

namespace myvbs {
Vars vars;

QString RegistrationDbPath() { return program::JoinPath(vars.SysConfig.DbFolder, vars.SysConfig.DbFileName); }
} // namespace myvbs

namespace MAINBAS {
Vars vars;
} // namespace MAINBAS
