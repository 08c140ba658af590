// address_space.h: the free address-space report of the module's own process.
#ifndef TARQUELLON_SURVEY_ADDRESS_SPACE_H_
#define TARQUELLON_SURVEY_ADDRESS_SPACE_H_

// Why a report is not whole: one line for the user, naming what failed and
// the system's reason.
struct SurveyFault {
  char message[512];
};

// Writes to standard output, with printf, every free region of this
// process's application address space larger than 16 MiB, between the lines
// "Checking for free address space..." and "End of address space check".
// Answers true when the walk covered the whole space. Where it ended early,
// the report holds the regions found up to there, still between the two
// lines, and the answer is false with the reason in *fault.
// Allocates no heap memory and reads none of the memory it describes.
bool addressSpaceCheck(SurveyFault *fault);

#endif  // TARQUELLON_SURVEY_ADDRESS_SPACE_H_
