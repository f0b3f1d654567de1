// The test build's precompiled headers are made with this empty source.
