#pragma once

// Installs the corporate action's format rules as the owner-list model's rule
// of unused fields, so that the copies between the directory of owners and an
// owner list leave out what the format does not use.
void InstallOrder62FormatDisabledFields();
