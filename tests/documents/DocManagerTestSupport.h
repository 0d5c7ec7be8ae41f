#pragma once

#include "core/MsgDialogs.h"
#include "documents/manager/DocManager.h"

#include "CountersTestSupport.h"
#include "fakes/FakeAppFlasher.h"
#include "fakes/FakeCryptoManager.h"
#include "fakes/FakeDocExporters.h"
#include "fakes/FakeDocToXMLFile.h"
#include "fakes/FakeEditOrderRuler.h"
#include "fakes/FakeMainWindow.h"
#include "fakes/FakeOwnerLists.h"
#include "fakes/FakeProgressDisplay.h"
#include "fakes/FakeRepozitProcessor.h"
#include "fakes/FakeTranzitProcessor.h"

#include <initializer_list>

// The document manager on a fresh copy of the current database with
// recording stand-ins for every subsystem it calls, the counters running, the
// tester logged in as "tester" with working files in the test's folder, and
// the answers to its questions given by the test.
class DocManagerTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        ParamStore()->SetPBNS(QStringLiteral("UserName"), QStringLiteral("tester"));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("work")));
        m_installed = std::make_unique<ScopedMessageService>(messages);
    }

    void TearDown() override
    {
        m_installed.reset();
        CountersDocumentsTest::TearDown();
    }

    // Grants the tester each permission key (made when the database lacks it).
    void Grant(std::initializer_list<const char*> keys, int user = 0)
    {
        for (const char* key : keys) {
            Exec(QStringLiteral("insert into s_permissions (code, name) select '%1', '%1' "
                                "where not exists (select 1 from s_permissions where code = '%1')")
                     .arg(QLatin1String(key)));
            Exec(QStringLiteral("insert into s_perm_items (user_id, permission_id) "
                                "select %1, rec_id from s_permissions where code = '%2'")
                     .arg(user ? user : userId)
                     .arg(QLatin1String(key)));
        }
    }

    // A document of the kind made by the user (its CREATEDOC event written);
    // user_created as given ("null" for a received one).
    int AddUserDocument(const QString& kind, const QString& status, int creator,
                        const QString& userCreated = QStringLiteral("'Y'"))
    {
        const int docId = AddDocument(kind, status);
        Exec(QStringLiteral("update documents set user_created = %1 where doc_id = %2").arg(userCreated).arg(docId));
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) values (%1, %2, 'CREATEDOC')")
                 .arg(docId)
                 .arg(creator));
        return docId;
    }

    // An order with its orders row of the descriptor and receiver.
    int AddOrder(const QString& status, int orderDescId, const QString& receiver = QStringLiteral("KVB000000000"),
                 const QString& num = QStringLiteral("1"))
    {
        const int docId = AddDocument(QStringLiteral("ORDER"), status, QStringLiteral("WORK"), num);
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contrag_c) values (%1, %2, '%3')")
                 .arg(docId)
                 .arg(orderDescId)
                 .arg(receiver));
        return docId;
    }

    QString Status(int docId)
    {
        return Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId)).toString();
    }

    QString KeepStatus(int docId)
    {
        return Scalar(QStringLiteral("select keep_status from documents where doc_id = %1").arg(docId)).toString();
    }

    // The document's journal events in order, "EVENT p1>p2" for status changes.
    QString Events(int docId)
    {
        return Column(QStringLiteral("select event_id || coalesce(' ' || p1 || '>' || p2, '') from s_change_log "
                                     "where doc_id = %1 and event_id <> 'CREATEDOC' order by log_id")
                          .arg(docId));
    }

    // The texts of the boxes shown so far.
    QStringList MessageTexts() const
    {
        return messages.Texts();
    }

    TDocManager& manager = DocManager();
    RecordingMessageService messages;
    FakeCryptoManager crypto;
    FakeDocExporters exporters;
    FakeDocToXMLFile xmlWriter;
    FakeEditOrderRuler editWindow;
    FakeMainWindow mainWindow;
    FakeProgressDisplay progress;
    FakeAppFlasher flasher;
    FakeTranzitProcessor tranzit;
    FakeRepozitProcessor repozit;
    FakeOwnerLists ownerLists;

private:
    std::unique_ptr<ScopedMessageService> m_installed;
};

// A document manager test whose tester may create documents.
class CreatingDocManagerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Grant({"CREATE"});
    }
};
