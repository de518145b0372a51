// The bundle's resources are compiled into this library.
