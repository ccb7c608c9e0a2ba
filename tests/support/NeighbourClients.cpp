#include "tests/support/NeighbourClients.h"

#include <algorithm>
#include <exception>
#include <gmock/gmock.h>
#include <thread>

namespace tarvex::test {

NeighbourClients::NeighbourClients(const std::vector<Client>& clients) {
    for (const Client& client : clients) {
        threads_.emplace_back(QThread::create([this, client] { Poll(client); }));
        threads_.back()->start();
    }
}

NeighbourClients::~NeighbourClients() {
    stop_ = true;
    for (const std::unique_ptr<QThread>& thread : threads_)
        thread->wait();
}

std::size_t NeighbourClients::Count() {
    const std::lock_guard lock(mutex_);
    return answers_.size();
}

std::vector<std::string> NeighbourClients::Since(std::size_t from) {
    const std::lock_guard lock(mutex_);
    return {answers_.begin() + static_cast<std::ptrdiff_t>(std::min(from, answers_.size())), answers_.end()};
}

std::string NeighbourClients::Failure() {
    const std::lock_guard lock(mutex_);
    return failure_;
}

void NeighbourClients::Poll(const Client& client) {
    try {
        const Read read = client.connect();
        while (!stop_) {
            std::string hz = read();
            {
                const std::lock_guard lock(mutex_);
                answers_.push_back(std::move(hz));
            }
            std::this_thread::sleep_for(client.pause);
        }
    } catch (const std::exception& error) {
        const std::lock_guard lock(mutex_);
        failure_ = error.what();
    }
}

void NeighbourClients::ExpectOnly(const std::string& hz, std::size_t from, const std::string& during) {
    const std::vector<std::string> answers = Since(from);
    EXPECT_THAT(answers, ::testing::Each(hz))
        << during << ": " << std::count(answers.begin(), answers.end(), hz) << " of " << answers.size()
        << " answers were " << hz;
    EXPECT_EQ(Failure(), "");
}

} // namespace tarvex::test
