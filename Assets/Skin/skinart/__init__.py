"""Drawing code of the launcher's skin art; render.py beside this folder is the entry point."""
