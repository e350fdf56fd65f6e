// The standard streams at start. A descriptor among 0-2 that the caller left closed
// (`trelvana 2>&-`) would be the next file the program opens, such as its X connection, and a
// message meant for standard error would then be written into it.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call first in main().
void OpenClosedStandardStreams();
