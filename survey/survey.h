// survey.h: the free address-space report of the module's own process.
#ifndef TARQUELLON_SURVEY_SURVEY_H_
#define TARQUELLON_SURVEY_SURVEY_H_

// Writes to standard output, with printf, every free region of this
// process's application address space larger than 16 MiB, between the lines
// "Checking for free address space..." and "End of address space check".
// Allocates no heap memory and reads none of the memory it describes.
void addressSpaceCheck();

#endif  // TARQUELLON_SURVEY_SURVEY_H_
