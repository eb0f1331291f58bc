#pragma once
// The "JACK" driver of the ASIO-style device list.
#include <memory>

#include "platform/asio/Asio.h"

namespace plat {

std::unique_ptr<AsioDriverBackend> CreateJackAsioBackend();

}  // namespace plat
