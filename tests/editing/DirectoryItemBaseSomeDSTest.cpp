// The item editor over a master row and its details held in a container.
#include "editing/forms/DirectoryItemBaseSomeDS.h"

#include "core/data/DataSetContainer.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DataSource.h"

#include "EditingTestSupport.h"

#include <gtest/gtest.h>

namespace {

using DirectoryItemBaseSomeDSTest = EditingDatabaseTest;

// The editor is handed the container instead of a dataset, yet its data source must point at the
// master query itself, and its state must move on to ovsPresent.
TEST_F(DirectoryItemBaseSomeDSTest, TheEditorKeepsTheContainerAndEditsItsMasterRow)
{
    Exec(QStringLiteral("insert into contragents (person_code, short_name, contragent_id) values ('ZLG', 'З', 990001)"));
    TKVBBatchQuery master(db()), detail(db());
    master.SetSQLText(QStringLiteral("select * from contragents where contragent_id = 990001"));
    // The test adds no account for 990001, so nothing here relies on the detail having rows.
    detail.SetSQLText(QStringLiteral("select * from contragentaccounts where contragent_id = 990001"));
    master.Open();
    detail.Open();
    TDataSetContainer container;
    container.Initialize(&master, &detail, QStringLiteral("contragent_id"), QStringLiteral("contragent_id"));

    // Declared last, so it is destroyed first: the container and both queries outlive the editor
    // that points to them.
    TfrmDirectoryItemBaseSomeDS editor;
    editor.SetDataSet(&container);

    EXPECT_EQ(editor.DataSetContainer(), &container);
    EXPECT_EQ(editor.DataSource()->DataSet(), &master);
    EXPECT_EQ(editor.State(), ovsPresent);
}

} // namespace
