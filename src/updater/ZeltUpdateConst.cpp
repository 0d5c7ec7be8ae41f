/*
 * Each function builds its name from a literal on every call, so no global string has to be
 * initialised before use and every caller gets the same spelling.
 */
#include "updater/ZeltUpdateConst.h"

QStringList ManualFileNames()
{
    return {QStringLiteral("zelt.docx"), QStringLiteral("directory.docx"), QStringLiteral("corp_action.docx"),
            QStringLiteral("install.docx")};
}

QString WorkstationFileName() { return QStringLiteral("zelt"); }
QString UpdateLibraryFileName() { return QStringLiteral("libKestrin.so"); }
QString DataLinkFileName() { return QStringLiteral("zelt.udl"); }
QString TmpFolderName() { return QStringLiteral("tmp"); }
QString DocFolderName() { return QStringLiteral("doc"); }
QString PayloadFileName() { return QStringLiteral("update.zip"); }
