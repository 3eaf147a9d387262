# Win32 back ends: the real console, the file API, the process.
target_sources(kestrune_platform PRIVATE)
