#pragma once

#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/BaseOrderView.h"

#include "ChainTemplates.h"
#include "ThreadModule.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "QStringPrinter.h"

// A page of the tests: two edits bound to the body's reg_n and description.
class TTestOrderPage : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TTestOrderPage(QWidget* parent = nullptr) : TfrmBaseOrderView(parent)
    {
        regN = new TkvbDBEdit(RzPanel1());
        regN->SetDataSource(&tblOrder(), QStringLiteral("reg_n"));
        description = new TkvbDBEdit(RzPanel1());
        description->SetDataSource(&tblOrder(), QStringLiteral("description"));
    }

    TkvbDBEdit* regN = nullptr;
    TkvbDBEdit* description = nullptr;
};

// Another page class, to tell which class a registry made.
class TOtherTestOrderPage : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    using TfrmBaseOrderView::TfrmBaseOrderView;
};

// A page class that no document gets.
class THiddenTestOrderPage : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    using TfrmBaseOrderView::TfrmBaseOrderView;
    static bool VisibleForThisDoc(int) { return false; }
};

// A page of a questionnaire order: its editor has a bottom panel of buttons.
class TAnketTestOrderPage : public TfrmBaseOrderView
{
    Q_OBJECT

public:
    explicit TAnketTestOrderPage(QWidget* parent = nullptr) : TfrmBaseOrderView(parent), anket(new QFrame(this))
    {
        auto* bottom = new QWidget(anket);
        bottom->setObjectName(QStringLiteral("pnBottom"));
    }
    QWidget* GetAnketForm() override { return anket; }

    QFrame* anket;
};

// A fresh copy of the current database with the calling thread's module on it
// and an empty error list; documents, descriptors and their pages made by the
// test's own rows.
class OrderPagesTest : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module.emplace(db());
        OrderSyntaxChecker().BeginChecking();
    }

    void TearDown() override
    {
        OrderSyntaxChecker().BeginChecking();
        m_module.reset();
        ChainDatabaseTest::TearDown();
    }

    // A descriptor of the order type of its own; its id.
    int AddDescriptor(const QString& orderType, bool active = true)
    {
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                                     "select coalesce(max(order_desc_id), 0) + 1, '%1', '%2' from order_descriptors "
                                     "returning order_desc_id")
                          .arg(orderType, active ? QStringLiteral("Y") : QStringLiteral("N")))
            .toInt();
    }

    // A page of the descriptor.
    void AddView(int descId, const QString& uid, int page, int version = 0)
    {
        Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                            "values (%1, '%2', %3, %4)")
                 .arg(descId)
                 .arg(uid)
                 .arg(page)
                 .arg(version));
    }

    // A documents row of the kind; its id.
    int AddDocument(const QString& kind)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-12-01 10:00:00', '%1', '1', "
                                     "'EDIT', 'WORK', 'N', 'Y') returning doc_id")
                          .arg(kind))
            .toInt();
    }

    // An order with its body row on the descriptor; its id.
    int AddOrder(int descId, int version = 0)
    {
        const int docId = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, doc_version_id) values (%1, %2, %3)")
                 .arg(docId)
                 .arg(descId)
                 .arg(version == 0 ? QStringLiteral("null") : QString::number(version)));
        return docId;
    }

    // A descriptor rule of the variant.
    void AddRule(int descId, const QString& variant, const QString& field, const QString& required, int length,
                 const QString& caption, const QString& checkType = QString())
    {
        Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption, "
                            "check_type) values (%1, '%2', '%3', '%4', %5, '%6', %7)")
                 .arg(descId)
                 .arg(variant, field, required)
                 .arg(length)
                 .arg(caption, checkType.isEmpty() ? QStringLiteral("null")
                                                   : QLatin1Char('\'') + checkType + QLatin1Char('\'')));
    }

    // The texts reported so far, each with its type and page.
    static QStringList Reported()
    {
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << QStringLiteral("%1%2 @%3")
                         .arg(ErrorLinePrefix(info.ErrorType()), info.Description)
                         .arg(info.PageIndex);
        return texts;
    }

private:
    std::optional<ScopedThreadModule> m_module;
};
