#pragma once

#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/ports/OpenDocParams.h"

#include "../../documents/CountersTestSupport.h"

#include <QStringList>

// A copy of the chain's database with the counters, a message service that
// answers as scripted and records, and an open document whose parameters
// the frames read and publish ("OrderType", "msgAction").
class QuestionnaireTest : public CountersDocumentsTest, public IOpenDocParams
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previousMessages = SetMessageService(&messages);
        m_previousParams = SetOpenDocParams(this);
        StartCounters();
    }

    void TearDown() override
    {
        SetOpenDocParams(m_previousParams);
        SetMessageService(m_previousMessages);
        CountersDocumentsTest::TearDown();
    }

    TParamStore* GetOpenDocParamStore() override { return &docParams; }

    // A repository document of the order type with its message's action and
    // outgoing number; the open document's "OrderType" becomes the type.
    int NewRepozitDoc(const QString& orderType, const QString& action, const QString& number,
                      const QString& status = QStringLiteral("EDIT"), const QString& kind = QStringLiteral("REPOZIT"))
    {
        QString quoted = number;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        const int docId = AddDocument(kind, status, QStringLiteral("WORK"), quoted);
        Exec(QStringLiteral("insert into repozit_docs (doc_id, order_desc_id, msgaction, msgsender, msgreceiver) "
                            "values (%1, %2, '%3', 'SND1', 'RCV1')")
                 .arg(docId)
                 .arg(ActiveDescriptor(orderType))
                 .arg(action));
        docParams.SetPBNS(QStringLiteral("OrderType"), orderType);
        return docId;
    }

    // A registered questionnaire: a document numbered so, on registration or
    // registered, with the registration date.
    int RegisteredQuestionnaire(const QString& number, const QString& regDate,
                                const QString& status = QStringLiteral("REGISTERED"),
                                const QString& type = QStringLiteral("RF002"))
    {
        QString quoted = number;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        const int docId = AddDocument(QStringLiteral("REPOZIT"), status, QStringLiteral("WORK"), quoted);
        Exec(QStringLiteral("insert into repozit_ankets (doc_id, register_doc_id, anketa_type, reg_date) values "
                            "(%1, %1, '%2', %3)")
                 .arg(docId)
                 .arg(type, regDate.isEmpty() ? QStringLiteral("null") : QStringLiteral("timestamp '%1'").arg(regDate)));
        return docId;
    }

    // A fresh check run; the lines of the errors it found afterwards.
    static void BeginChecking() { OrderSyntaxChecker().BeginChecking(); }
    static QStringList ErrorTexts()
    {
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << info.Description;
        return texts;
    }

    RecordingMessageService messages;
    TParamStore docParams;

private:
    IMessageService* m_previousMessages = nullptr;
    IOpenDocParams* m_previousParams = nullptr;
};
