#pragma once

// Sessions on threads and connections of their own race for one lock, round
// after round: in each round every session tries the lock, and the winner lets
// go only after everybody has decided, so two winners in a round are two
// holders of one exclusive lock at once.
#include "core/data/DU.h"
#include "core/Exceptions.h"
#include "core/locks/ZeltLocks.h"

#include <QSqlDatabase>
#include <QStringList>

#include <atomic>
#include <barrier>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TLockRace
{
    // How many sessions won each round.
    std::vector<int> winners;
    // Failures other than a refusal.
    QStringList failures;
};

// open(name) gives the session's connection; ownerOf(session) its lock owner.
inline TLockRace RaceForLock(const std::function<QSqlDatabase(const QString&)>& open, int sessions, int rounds,
                             const std::function<const TLockOwner*(int)>& ownerOf, TLockTypes type, const QString& id)
{
    std::barrier sync(sessions);
    std::vector<std::atomic<int>> winners(rounds);
    std::mutex failuresMutex;
    TLockRace race;
    std::vector<std::thread> threads;
    for (int t = 0; t < sessions; ++t) {
        threads.emplace_back([&, t] {
            const QString name = QStringLiteral("racer%1").arg(t);
            QSqlDatabase connection = open(name);
            {
                TDU du(connection);
                du.CreateDBObjects();
                DU = &du;
                SetThreadLockOwner(ownerOf(t));
                for (int round = 0; round < rounds; ++round) {
                    sync.arrive_and_wait();
                    std::unique_ptr<TLock> lock;
                    try {
                        if (TLock::CreateLock(lock, type, id))
                            ++winners[round];
                    } catch (const ELockException&) {
                    } catch (const std::exception& e) {
                        std::lock_guard<std::mutex> guard(failuresMutex);
                        race.failures << QString::fromUtf8(e.what());
                    }
                    sync.arrive_and_wait();
                    lock.reset();
                }
                SetThreadLockOwner(nullptr);
                DU = nullptr;
            }
            connection.close();
            connection = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::atomic<int>& w : winners)
        race.winners.push_back(w.load());
    return race;
}
