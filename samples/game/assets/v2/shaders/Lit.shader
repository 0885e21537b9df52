{"type": "Shader", "name": "Sample/Lit"}
