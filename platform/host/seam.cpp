#include "platform/host/seam.h"

namespace orv::host {

namespace detail {
HostSeam* g_seam = nullptr;
}  // namespace detail

void InstallSeam(HostSeam* seam) { detail::g_seam = seam; }

}  // namespace orv::host
