#pragma once

// Gives the new document version of a descriptor (format FCDR_13_01) the pages
// of the descriptor's version of XML schema 17, the page oldEditor becoming
// newEditor (the same for none); a page the new version has is kept. A
// descriptor without a version of schema 17 gets no pages.
class QString;
void CopySchema17PagesToVersion(int orderDescId, int newDocVersionId, const QString& oldEditor, const QString& newEditor);
