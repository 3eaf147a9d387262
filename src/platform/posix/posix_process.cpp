// POSIX only: ending the process.
