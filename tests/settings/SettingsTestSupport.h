#pragma once

#include "core/data/DBLib.h"
#include "documents/files/DiskArchive.h"

#include "../mainwindow/MainWindowTestSupport.h"

#include <QDir>
#include <QFile>

// A fresh copy of the current database with a logged-in tester, the boxes
// answered by the test, and the disk archive and temporary folder below the
// test's own folder.
class SettingsDbTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(m_dir.file(QStringLiteral("tmp")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("tmp")));
        ParamStore()->SetPBNS(QStringLiteral("DBFileFolder"), Root());
    }

    QString Root() const { return m_dir.file(QStringLiteral("archive")); }

    // Bodies "body <n>" of count stored files kept on disk; their ids in order.
    QList<int> AddBodiesOnDisk(int count)
    {
        QList<int> ids;
        for (int n = 1; n <= count; ++n) {
            const int id = Scalar(QStringLiteral("insert into files (file_name, file_type, compressed, archived) "
                                                 "values ('f%1', 'XML', 'N', 'Y') returning file_id")
                                      .arg(n))
                               .toInt();
            Exec(QStringLiteral("insert into files_arh (file_id, move_hdd) values (%1, 'Y')").arg(id));
            QDir().mkpath(GetDiskArchiveFolder(id));
            QFile file(GetDiskArchiveFileName(id));
            file.open(QIODevice::WriteOnly);
            file.write(QStringLiteral("body %1").arg(n).toUtf8());
            ids << id;
        }
        return ids;
    }

    // Grants the tester the permission key directly.
    void GrantPermission(const QString& key)
    {
        QVariant id = Scalar(QStringLiteral("select rec_id from s_permissions where code = '%1'").arg(key));
        if (id.isNull() || !id.isValid())
            id = Scalar(QStringLiteral("insert into s_permissions (code, name) values ('%1', '%1') returning rec_id").arg(key));
        Exec(QStringLiteral("insert into s_perm_items (user_id, group_id, permission_id) values (%1, null, %2)")
                 .arg(userId)
                 .arg(id.toInt()));
    }

    QString ArchiveMode() const
    {
        return Scalar(QStringLiteral("select varvalue from control where systemid = 'SYS' and upper(varname) = 'ARHIVEHDD'"))
            .toString();
    }
};
