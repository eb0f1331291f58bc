/*
 * Ticks a client from a chain of one-shot events: each event kills itself, calls the client and
 * then arms the next one, so the period counts from the end of a tick. A non-zero id in the shared
 * state means a chain is alive. Stop raises a request that the chain answers by clearing the id.
 * Start does nothing until Init has given a client.
 */
#include "engine/drivers/OutputDriver.h"

#include "platform/timer/Timer.h"

#include <atomic>
#include <new>

uint32_t DefaultDriverClock() { return plat::TimeGetTime(); }

namespace {
std::atomic<int32_t> g_activeTimers{0};
}

struct PeriodicTimer::State {
    std::atomic<uint32_t> id{0};
    std::atomic<bool> stopRequest{false};
};

PeriodicTimer* CreatePeriodicTimer() { return new (std::nothrow) PeriodicTimer; }

PeriodicTimer::PeriodicTimer() : m_state(std::make_unique<State>()) {}

int32_t PeriodicTimer::ActiveCount() { return g_activeTimers.load(); }

PeriodicTimer::~PeriodicTimer() {
    if (m_client) {
        Stop();
        g_activeTimers.fetch_sub(1);
    }
}

bool PeriodicTimer::Init(TimerClient* client, uint32_t periodMs) {
    if (!client) return true;
    // A second Init swaps the client without counting this timer twice.
    if (!m_client) g_activeTimers.fetch_add(1);
    m_client = client;
    m_period = periodMs;
    return true;
}

void PeriodicTimer::Start(uint32_t periodMs) {
    if (m_state->id.load() != 0 || !m_client) return;
    m_period = periodMs;
    m_state->stopRequest = false;
    Arm();
}

void PeriodicTimer::Arm() {
    // The id is stored before the tick can run, so the tick never sees a stale id.
    plat::TimeSetEvent(m_period, &PeriodicTimer::Proc, this, &m_state->id);
}

void PeriodicTimer::Stop() {
    if (m_state->id.load() == 0) return;
    m_state->stopRequest = true;
    // From inside a tick the request alone ends the chain.
    if (plat::SystemTimer().IsTimerThread()) return;
    while (m_state->id.load() != 0) plat::SleepMs(1);
}

bool PeriodicTimer::IsRunning() { return m_state->id.load() != 0; }

void PeriodicTimer::Proc(uint32_t id, void* user) {
    auto* self = static_cast<PeriodicTimer*>(user);
    plat::TimeKillEvent(id);
    if (self->m_client) self->m_client->OnTimer();
    // Read after the client returns, so a Stop made inside OnTimer ends the chain in the same
    // tick. Clearing the id comes last because it releases a waiting Stop, after which the object
    // may be destroyed.
    if (self->m_state->stopRequest.load()) {
        self->m_state->stopRequest = false;
        self->m_state->id = 0;
        return;
    }
    self->Arm();
}
