// The reading engine. Its parts live in the subfolders of this folder.
