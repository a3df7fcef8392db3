// Keeps the library non-empty until the stand-in core lands.
