#pragma once

// Registers the file pages of transit and file documents: "trzfiles"
// (packages and covering letters), "file_doc" (a file document's one file)
// and "filefiles" (the document's file and its package).
void RegisterFileDocPages();
