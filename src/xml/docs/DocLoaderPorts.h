#pragma once

// Installs LoadDocFromXMLFile and CheckXMLFileAgainstXSD behind the document
// model's ports (documents/ports/DocLoader.h, XsdFileCheck.h) for the rest of
// the process; the program calls it at start.
void InstallDocLoaderPorts();
