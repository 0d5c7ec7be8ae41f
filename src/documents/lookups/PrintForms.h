#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

// Files of a document's format: its print-form templates and its XSD schema.

// Writes the active print-form templates of the document's format beside the
// given files: each template under its own stored file name in the report
// file's folder, or under the given names. A template stored as a ZIP archive
// is written as "<name>.ZIP" (which stays), unpacked there, and the file of the
// archive named by the template's description becomes the report file. Each
// file is written whole or not at all. No active print form raises
// "Отсутствует шаблон печатной формы для документа."; a form, or a stored
// style sheet, not written raises EStoredTextNotWritten before any file is
// written; a failure to write or unpack raises its message after "Печатная
// форма уже открыта. Закройте печатную форму и попробуйте ещё раз." and a
// line break.
void SaveReportTemplates(int docId, const QString& reportFileName, const QString& styleFileName);
// Writes the XSD schema of the format to the file (replacing it) through the
// schema cache of the XML subsystem.
void CopyDocXSD(const TDocumentDescId& format, const QString& fileName);
