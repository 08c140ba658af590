// output_temporaries.h: the output files' temporaries not yet renamed or
// removed, for a run that is ended at once.
#ifndef TARQUELLON_READER_OUTPUT_OUTPUT_TEMPORARIES_H_
#define TARQUELLON_READER_OUTPUT_OUTPUT_TEMPORARIES_H_

#include <string>

// Holds the temporary's name until forgetTemporary(slot): its slot, or -1
// where every slot is taken or the name is too long to keep (the
// temporary is then left only where the run is ended at once).
int rememberTemporary(const std::string &name);
void forgetTemporary(int slot);

// Removes a file by name, with what a signal handler may call (each
// system's own).
void removeFileAtOnce(const char *name);

#endif  // TARQUELLON_READER_OUTPUT_OUTPUT_TEMPORARIES_H_
