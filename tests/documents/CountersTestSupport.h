#pragma once

#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"

#include "DocumentsTestSupport.h"

#include <memory>

// DocumentsTest with the process-wide counter list on the test's database,
// made by StartCounters once the test's counters are in s_counters (the list
// reads them when it is made) and freed with the test.
class CountersDocumentsTest : public DocumentsTest
{
protected:
    void TearDown() override
    {
        FreeCounterList();
        m_connections.reset();
        DocumentsTest::TearDown();
    }

    void StartCounters()
    {
        m_connections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_connections.get());
    }

    // The counter's stored value; -1 when it has no row.
    int CounterValue(const QString& counter)
    {
        return Scalar(QStringLiteral("select coalesce((select counter_value from s_counters where counter_id = '%1'), -1)")
                          .arg(counter))
            .toInt();
    }

private:
    std::unique_ptr<TConnectionCollection> m_connections;
};
