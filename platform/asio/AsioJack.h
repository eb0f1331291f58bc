#pragma once
// The "JACK" driver of the ASIO-style device list; its Init fails inside a
// host (plat::IsInsideHost).
#include <memory>

#include "platform/asio/Asio.h"

namespace plat {

std::unique_ptr<AsioDriverBackend> CreateJackAsioBackend();

}  // namespace plat
