#pragma once

#include "core/MsgDialogs.h"
#include "core/startup/Login.h"
#include "coreui/DialogRunner.h"
#include "directories/window/DirectoryEditors.h"
#include "directories/window/DirectoryForm.h"
#include "directories/window/DirectoryLayout.h"
#include "directories/window/LookupDatasetCollection.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/DataSource.h"
#include "editing/forms/DirectoryItemBase.h"

#include "../documents/CountersTestSupport.h"

#include <functional>
#include <vector>

// An item editor that does what the test says instead of showing itself.
class TScriptedItemEditor : public TfrmDirectoryItemBase
{
public:
    // Changes the row (in insert or edit state) and answers OK or Cancel.
    using TScript = std::function<bool(TDataSet& row)>;
    static inline TScript script;
    static inline int shown = 0;

    explicit TScriptedItemEditor(QWidget* parent) : TfrmDirectoryItemBase(parent) {}
    bool EditItem(QObject*) override
    {
        ++shown;
        return script ? script(*DataSource()->DataSet()) : false;
    }
};

// The file dialogs answering with the file the test names.
class TAnsweringFileDialogs : public IFileDialogs
{
public:
    QString answer;
    QString proposed;
    QString filter;
    QStringList opened; // the files chosen to open
    QStringList OpenFiles(const QString&, const QString&, bool) override { return opened; }
    QString SaveFile(const QString& proposedName, const QString& filterText, const QString&, const QString&,
                     int&) override
    {
        proposed = proposedName;
        filter = filterText;
        return answer;
    }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
};

// The directory window on a copy of the program's database, its messages
// recorded, its layouts in the test's own file, and the item editor of a
// type replaced by a scripted one when the test asks.
class DirectoryWindowTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        m_previousMessages = SetMessageService(&messages);
        m_previousLayout = SetDirectoryLayoutFile(m_dir.file(QStringLiteral("zelt.grd")));
        m_previousDialogs = SetFileDialogs(&files);
        TScriptedItemEditor::script = nullptr;
        TScriptedItemEditor::shown = 0;
    }
    void TearDown() override
    {
        for (const auto& [type, row] : m_replaced)
            SetDirectoryEditorRow(type, row);
        m_replaced.clear();
        TLookupDatasetCollection::Instance().Clear();
        SetFileDialogs(m_previousDialogs);
        SetDirectoryLayoutFile(m_previousLayout);
        SetMessageService(m_previousMessages);
        CountersDocumentsTest::TearDown();
    }

    // The type's rows edited by the scripted editor.
    void UseScriptedEditor(TDirectoryType type)
    {
        m_replaced.emplace_back(
            type, SetDirectoryEditorRow(type, {[](QWidget* owner) { return new TScriptedItemEditor(owner); }, {}}));
    }

    // The type's rows have no item editor, as a type whose editor is not there.
    void UseNoEditor(TDirectoryType type)
    {
        m_replaced.emplace_back(
            type, SetDirectoryEditorRow(type, {[](QWidget*) -> TfrmDirectoryItemBase* { return nullptr; }, {}}));
    }

    // The logged-in user may edit the directories and use every directory.
    void GrantEditing()
    {
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) select %1, group_id from s_groups "
                            "where group_name = 'Все разрешения' and not exists (select 1 from s_group_members m where "
                            "m.user_id = %1 and m.group_id = s_groups.group_id)")
                 .arg(userId));
    }
    // The logged-in user may use the directory of the code.
    void GrantDictionary(const QString& code)
    {
        Exec(QStringLiteral("insert into dictionaries (code, name, visible) select '%1', '%1', 'Y' where not exists "
                            "(select 1 from dictionaries where code = '%1')")
                 .arg(code));
        Exec(QStringLiteral("insert into s_users_dictionaries_rights (user_id, dictionary_rec_id) select %1, rec_id "
                            "from dictionaries where code = '%2'")
                 .arg(userId)
                 .arg(code));
        ApplySessionUser(db(), userId, QStringLiteral("tester"));
    }

    QStringList Texts() const { return messages.Texts(); }

    RecordingMessageService messages;
    TAnsweringFileDialogs files;

private:
    IMessageService* m_previousMessages = nullptr;
    IFileDialogs* m_previousDialogs = nullptr;
    QString m_previousLayout;
    std::vector<std::pair<TDirectoryType, TDirectoryEditorRow>> m_replaced;
};
