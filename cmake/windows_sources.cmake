# Windows side: the class layer, the window classes, the resources and the program.
