#pragma once
// A long piece of work behind a window: one worker thread, its cancel flag and progress counts, a timer
// that moves the window's progress bar every 50 ms, and the hand-over of what the work made once the
// thread has ended. The window keeps only what it shows.

#include "core/interaction/prompt.h"

#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace ovalune::app {

template <class Result>
class BackgroundRun {
public:
    struct Outcome {
        // Cancel was pressed: whatever the work made is dropped.
        bool cancelled = false;
        // Nothing when cancelled or when the work refused; the refusal is in `messages()`.
        std::optional<Result> result;
    };

    // `bar` (may be null) follows the work's counts; `ended` hears once, on the window's thread, after
    // the worker has been joined, how the work ended.
    BackgroundRun(QProgressBar* bar, std::function<void(Outcome)> ended) : bar_(bar), ended_(std::move(ended)) {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
    }
    // The worker reads the owner's members until it ends: it is stopped before anything goes.
    ~BackgroundRun() { stop(); }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    bool running() const { return worker_.joinable(); }
    void cancel() { cancel_ = true; }
    // For the work's options: the work checks it and gives up when it is set.
    const std::atomic<bool>* cancelFlag() const { return &cancel_; }
    // For the work's options: may be called from any of the work's threads. The count only grows, so a
    // report from a thread that was overtaken does not set the bar back.
    std::function<void(int done, int total)> progress() {
        return [this](int done, int total) {
            total_ = total;
            int seen = done_.load();
            while (seen < done && !done_.compare_exchange_weak(seen, done)) {
            }
        };
    }

    // Runs `work(prompt)` on the worker thread, which must return a std::optional<Result>; what it says
    // through the prompt is kept for `messages()`. `total` is what the bar counts to until the work's
    // first report (0: not known yet). False when a run is already going.
    template <class Work>
    bool start(Work work, int total = 0) {
        if (running())
            return false;
        cancel_ = false;
        finished_ = false;
        done_ = 0;
        total_ = total;
        result_.reset();
        prompt_.calls.clear();
        if (bar_) {
            bar_->setRange(0, std::max(1, total));
            bar_->setValue(0);
        }
        worker_ = std::thread([this, work = std::move(work)]() mutable {
            result_ = work(prompt_);
            finished_ = true;
        });
        timer_.start();
        return true;
    }

    // Cancels and waits for the worker, for a window that closes or goes away: what it made is dropped
    // and `ended` is not called.
    void stop() {
        if (!running())
            return;
        cancel_ = true;
        worker_.join();
        timer_.stop();
    }

    // What the last work said through its prompt.
    const std::vector<RecordingPrompt::Call>& messages() const { return prompt_.calls; }
    // Says the last work's messages again through `to`.
    void showMessages(Prompt& to) const {
        for (const RecordingPrompt::Call& c : prompt_.calls)
            to.message(c.text, c.caption, c.icon);
    }

private:
    void poll() {
        const int total = total_.load();
        if (bar_ && total > 0) {
            bar_->setRange(0, total);
            bar_->setValue(std::min(done_.load(), total));
        }
        if (!finished_)
            return;
        worker_.join();
        timer_.stop();
        Outcome outcome;
        outcome.cancelled = cancel_;
        if (!outcome.cancelled)
            outcome.result = std::move(result_);
        result_.reset();
        if (bar_)
            bar_->setValue(outcome.result ? bar_->maximum() : 0);
        // Last: the owner may start another run or go away in answer.
        ended_(std::move(outcome));
    }

    QProgressBar* bar_;
    std::function<void(Outcome)> ended_;
    QTimer timer_;
    // Written by the worker, read by the window's thread once `finished_` is set.
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
    std::optional<Result> result_;
    RecordingPrompt prompt_;
};

} // namespace ovalune::app
