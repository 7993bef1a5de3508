#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

// A queue between threads that holds at most `capacity` items: a producer
// that finds it full waits, so a fast stage can never heap up more work than
// the slower stage after it takes in. Producers close() it when they are
// done; consumers then drain it and learn of the end.
//
// Waking a thread costs more than handing it an item, so neither side is
// woken per item: waiting producers once the queue is down to half, a
// waiting consumer once `wakeAt` items are there (or at the end); a consumer
// that waits with a time limit picks up fewer at its limit.
template <typename T> class UlvoBoundedQueue
{
public:
    UlvoBoundedQueue(std::size_t capacity, std::size_t wakeAt = 1)
        : m_capacity(capacity > 0 ? capacity : 1)
        , m_wakeAt(wakeAt > 0 && wakeAt <= m_capacity ? wakeAt : 1)
    {
    }

    // False when the queue was closed (the item is dropped).
    bool push(T item)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_closed && m_items.size() >= m_capacity) {
            ++m_waitingProducers;
            m_notFull.wait(lock, [this] { return m_closed || m_items.size() < m_capacity; });
            --m_waitingProducers;
        }
        if (m_closed)
            return false;
        m_items.push_back(std::move(item));
        const bool wake = m_waitingConsumers > 0 && m_items.size() >= m_wakeAt;
        lock.unlock();
        if (wake)
            m_notEmpty.notify_one();
        return true;
    }

    // One item, waiting as long as it takes for `wakeAt`; false at the end.
    bool pop(T* item)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForItems(lock, nullptr);
        if (m_items.empty())
            return false;
        *item = std::move(m_items.front());
        m_items.pop_front();
        wakeProducers(lock);
        return true;
    }

    enum PopResult { Items, TimedOut, Ended };

    // Every item queued, after waiting up to `waitMs` for `wakeAt` of them.
    PopResult popAll(std::deque<T>* items, int waitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        waitForItems(lock, &until);
        if (m_items.empty())
            return m_closed ? Ended : TimedOut;
        items->swap(m_items);
        m_items.clear();
        wakeProducers(lock);
        return Items;
    }

    // Items still queued stay for the consumers; pushes fail from now on.
    void close()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

private:
    void waitForItems(std::unique_lock<std::mutex>& lock,
                      const std::chrono::steady_clock::time_point* until)
    {
        const auto ready = [this] {
            return m_closed || m_items.size() >= (m_waitingProducers > 0 ? 1 : m_wakeAt);
        };
        if (ready())
            return;
        ++m_waitingConsumers;
        if (until)
            m_notEmpty.wait_until(lock, *until, ready);
        else
            m_notEmpty.wait(lock, ready);
        --m_waitingConsumers;
    }

    void wakeProducers(std::unique_lock<std::mutex>& lock)
    {
        const bool wake = m_waitingProducers > 0 && m_items.size() <= m_capacity / 2;
        lock.unlock();
        if (wake)
            m_notFull.notify_all();
    }

    const std::size_t m_capacity;
    const std::size_t m_wakeAt;
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<T> m_items;
    std::size_t m_waitingProducers = 0;
    std::size_t m_waitingConsumers = 0;
    bool m_closed = false;
};
