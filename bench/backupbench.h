#pragma once

// Figures of the practice's backups on a database of about the given size: the consistent backup
// against a plain copy of the file, the restore, and moving an old practice in (rows a second).
void measureBackups(int megabytes);
